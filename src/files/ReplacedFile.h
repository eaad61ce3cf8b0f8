#pragma once
#include <string>
#include <string_view>

namespace duplora {

// Writes bytes as the whole new content of the named file without ever leaving it half
// written: they go to a temporary file in the same directory, which is flushed to the disk
// and then renamed over the name. An existing file keeps its permissions and is refused (75)
// when it may not be written, as an open for writing would refuse it; a symbolic link stays
// and its target is replaced. On any failure (the numbered errors of an open: 76
// missing directory, 75 refused access, ...; 61 for a full disk, 57 for an I/O error) the
// old file is left exactly as it was and the temporary file is removed.
void replaceFile(const std::string& name, std::string_view bytes);

}  // namespace duplora
