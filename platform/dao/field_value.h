#pragma once
// Values as the layer's fields hold them, and its failures as the programs show them.

#include "platform/dao/dao.h"

#include <string>
#include <string_view>

namespace dao {

// The value a field of `type` holds once `value` is assigned to it, as setField converts it
// (a fraction rounded into a whole-number field, a date written in full); raises where
// setField refuses it. SQL reaches it as valor_campo(type, value), `type` the FieldType's
// number, so that a statement stores what a recordset would.
Value fieldValue(FieldType type, const Value &value);

// A failure as the programs show it: its text, then its number on a line of its own; the
// standard message where `text` is empty.
std::string numberedMessage(int number, std::string_view text = {});

} // namespace dao
