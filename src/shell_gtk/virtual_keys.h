#pragma once

// Windows virtual-key codes for GDK key values: the key codes the browser's
// shortcut table is written in. Pass the key value of the key as it reads
// without Shift (so "=" rather than "+" for the "=/+" key); letters count
// the same in either case.

#include <cstdint>
#include <optional>

namespace zelo::shell::gtk {

std::optional<std::uint32_t> virtual_key_for_keyval(std::uint32_t keyval);

}  // namespace zelo::shell::gtk
