#include "export/saveas.h"

namespace exporting {

// The same body as Save; the job carries the chosen name.
tsaveas::tsaveas(SaveJob job) : SaveThread(std::move(job)) {}

}  // namespace exporting
