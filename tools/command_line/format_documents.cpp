#include "command_line/format_documents.h"

#include <filesystem>
#include <string>
#include <system_error>

std::string format_document(const std::string& file_name) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        // The build gives the documents' folder relative to the programs'
        // folder, so that it holds under any prefix given at install time.
        const fs::path installed =
            (program.parent_path() / MINIPATH_DOCS_FROM_BIN / file_name).lexically_normal();
        if (fs::is_regular_file(installed, error)) return installed.string();
    }
    return (fs::path(MINIPATH_SOURCE_DOCS) / file_name).string();
}
