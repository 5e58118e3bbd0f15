#pragma once

#include "host/provision/embedded.h"

namespace qv {

// The core this program carries: the gzip stream from its resource and the build's constants.
// The stream is empty when the resource is missing, which the installation reports.
EmbeddedCore embeddedCore();

}  // namespace qv
