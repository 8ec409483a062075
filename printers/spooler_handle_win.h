// A printer of the Windows spooler, opened with OpenPrinterW, as a move-only handle.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "support/handle_win.h"

namespace kalvero {

namespace handle_detail {
inline void ClosePrinterHandle(HANDLE printer) {
  ::ClosePrinter(printer);
}
}  // namespace handle_detail

using PrinterHandle =
    UniqueHandle<HANDLE, handle_detail::ClosePrinterHandle, handle_detail::NoHandle>;

}  // namespace kalvero
