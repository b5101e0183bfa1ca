#pragma once
// Opening recordsets on a connection; internal to the layer.

#include "platform/dao/connection_impl.h"

#include <memory>
#include <string_view>

namespace dao::detail {

std::unique_ptr<Recordset> openRecordset(const std::shared_ptr<Connection> &connection,
                                         std::string_view sql, const Params &params,
                                         RecordsetType type);

// Whether a Date field holds the text as it is: a valid date written in full.
bool isFullDate(std::string_view text);

} // namespace dao::detail
