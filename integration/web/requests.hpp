// The request bodies of the web-service clients, from code page 852 values (XML-escaped in the UTF-8 body). Every
// line, also one that carries a value, ends with bytes 10 and 13.
#pragma once

#include <string>
#include <string_view>

namespace hr {

// The company register's endpoint: the production address when GUSLOG holds a key, else the test address, each
// followed by "/wsBIR/UslugaBIRzewnPubl.svc".
std::string bir_endpoint();

std::string SETZALOGUJ(std::string_view key);
std::string SETWYLOGUJ(std::string_view session_id);
std::string SETDANESZUKAJ(std::string_view nip);
std::string SETPELNYRAPORT(std::string_view regon, std::string_view report_name);
std::string SETGETVALUE(std::string_view parameter_name);
std::string SETWERYNIP(std::string_view nip);
std::string SETCEIDG(std::string_view nip, std::string_view token);
std::string SETVIES(std::string_view number, std::string_view country);
std::string SETIDOCLIENT(std::string_view login, std::string_view key, std::string_view client_number);
std::string SETIDOORDER(std::string_view login, std::string_view key, std::string_view order_number);

}  // namespace hr
