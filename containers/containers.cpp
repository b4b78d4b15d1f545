#include "containers/container.h"

namespace zx {

std::span<const Container> containers() { return {}; }

}  // namespace zx
