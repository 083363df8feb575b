// The forms engine's state, as the register engine and the group runner see it: whether a form or a register owns
// the screen, how the last form ended, its work areas, current row and header layout. The forms engine itself is
// not built (nothing in this program starts it), so the state keeps its values "without a form" unless these
// setters change it.
#pragma once

#include <optional>

#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// SETNFORM/GETNFORM: the form-running flag (NIL until the first register runs). Setters return the old value.
rt::Value SETNFORM(bool running);
rt::Value GETNFORM();
// SETEXIT: 0 to 3, else "Błędny parametr" and false.
bool SETEXIT(const rt::Value& n);
int GETEXIT();
// SETS_F/GETS_F: with a form running its header scope block, else the running register's S_F. A non-block
// argument changes nothing.
rt::Value SETS_F(const rt::Value& block);
rt::Value GETS_F();
rt::Value GETPAREA();
rt::Value GETNAREA();
bool GETSLAVEAREA();
int SETPOSITION(int row);
int GETPOSITION();
rt::Value GETXWP();
rt::Value GETXWK();
rt::Value GETXIL();
rt::Value SETCARGO(const rt::Value& fields);
// The further accessors, for the header ('P') or the item lines ('N'); nothing calls them but names.
rt::Value SETAREA(char part, const rt::Value& area);
rt::Value GETCARGO();  // the selected part's
rt::Value GETCARGOOF(char part);
rt::Value SETCARGOOF(char part, const rt::Value& fields);  // a copy
rt::Value SETCARGOP(const rt::Value& fields);
rt::Value SETCARGOITEM(char part, const rt::Value& n, const rt::Value& value);  // item n (1-based)
rt::Value SETREFRESH(const rt::Value& flag);
rt::Value GETSTDPRINT();
rt::Value SETSTDPRINT(const rt::Value& flag);
rt::Value SETSCOPEOF(char part, const rt::Value& block);  // a non-block changes nothing
rt::Value GETSCOPEOF(char part);
rt::Value GETXYOF(char part);  // {top, left, bottom, right}, NIL without a form
rt::Value SETXYOF(char part, const rt::Value& rect);
rt::Value GETXY();
rt::Value SETXY(const rt::Value& rect);
rt::Value GETXILOF(char part);
rt::Value GETXWPOF(char part);
rt::Value GETXWKOF(char part);
rt::Value GETGETPOS();
// A number above 0 at four decimals.
bool ISGZNUM(const rt::Value& v);
// F_TOEWID: the forms engine's "to register" operation; without a form there is nothing to switch to.
rt::Value F_TOEWID();
// F_SETT/F_UNSETT: the register keys for a form (macros off, group keys bound) and back.
void F_SETT();
void F_UNSETT();

void register_form_state_functions(rt::FunctionRegistry& r);
void reset_form_state();

}  // namespace hr
