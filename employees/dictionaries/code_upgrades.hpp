// The absence kinds a data set made by an older version lacks, added to the code table once.
#pragma once

namespace hr {

// UPGR830: "KR" and "WS" after the "OP" kind (or after 1 when there is none). Run at every choice of a data set;
// when the code table cannot be had at once it is left for the next choice.
void UPGR830();
// UPGR655: the maternity and parental kinds "M8", "R8", "R6", "DM", "D8", in that order.
void UPGR655();

}  // namespace hr
