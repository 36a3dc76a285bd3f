#pragma once

namespace shell {

// The shell's pictures live in a resource of a static library, which the linker drops unless
// something registers it; windows that show them call this first.
void ensureResources();

} // namespace shell
