/*
 * One process-wide paint log, created on first use and shared by every caller.
 */
#include "PaintLog.h"

namespace afx::detail {

PaintLogState& PaintLogOf() {
    static PaintLogState log;
    return log;
}

}  // namespace afx::detail
