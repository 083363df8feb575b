// The transfer-file writers, one per bank format. Each is called with the list of transfer records and the
// written count, which is set to 0 first and raised per transfer written; the result tells whether the file was
// written. A run that fails leaves the file as it was; a value too wide for its fixed field refuses the whole run.
#pragma once

#include "runtime/xbase/value.hpp"
#include "transfers/bank_standards.hpp"

namespace hr {

bool PRZELMTC(const rt::Value& transfers, int& count, const WriterCall& call);
bool PRZELBREMC(const rt::Value& transfers, int& count, const WriterCall& call);
bool PRZELZORBA(const rt::Value& transfers, int& count, const WriterCall& call);
bool PRZELBGZ(const rt::Value& transfers, int& count, const WriterCall& call);
bool PRZELNOVUM(const rt::Value& transfers, int& count, const WriterCall& call);
bool PVIDEOTEL(const rt::Value& transfers, int& count, const WriterCall& call);
bool PHEUTHES(const rt::Value& transfers, int& count, const WriterCall& call);
bool PHEUTHPOB(const rt::Value& transfers, int& count, const WriterCall& call);
bool PMTMSCITI(const rt::Value& transfers, int& count, const WriterCall& call);
bool PMINIBANK(const rt::Value& transfers, int& count, const WriterCall& call);
bool PMINI_IBAN(const rt::Value& transfers, int& count, const WriterCall& call);
bool PNETBANK(const rt::Value& transfers, int& count, const WriterCall& call);
bool PGONIEC(const rt::Value& transfers, int& count, const WriterCall& call);
bool DEFCOM2(const rt::Value& transfers, int& count, const WriterCall& call);
bool SOLOCORP(const rt::Value& transfers, int& count, const WriterCall& call);
bool PPKOBPLI(const rt::Value& transfers, int& count, const WriterCall& call);
bool TERMIT(const rt::Value& transfers, int& count, const WriterCall& call);
bool INTEGRUM(const rt::Value& transfers, int& count, const WriterCall& call);
bool KREDYTBANK(const rt::Value& transfers, int& count, const WriterCall& call);
bool PKOBPPLACE(const rt::Value& transfers, int& count, const WriterCall& call);
bool DEUTSCHEB(const rt::Value& transfers, int& count, const WriterCall& call);
bool PRZELWBK(const rt::Value& transfers, int& count, const WriterCall& call);
bool PRZELBGZZ(const rt::Value& transfers, int& count, const WriterCall& call);
// The comma-line writer of no standard.
bool PRZELHC(const rt::Value& transfers, int& count, const WriterCall& call);
// The forms-generator export ("Qor Druk").
bool QOREKSPORT(const rt::Value& transfers, int& count, const WriterCall& call);

}  // namespace hr
