// e2e_packarchive <archive> <file>...: writes the files into a data archive with the archive
// builder's writer, each under its bare file name in the order given, so the end-to-end run can
// play the sample from an archive. Any message the writer shows is a failure.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/sjis.h"
#include "platform/ui/forms.h"
#include "shared/archive.h"
#include "tools/veskpack/archivewriter.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: e2e_packarchive <archive> <file>...\n");
        return 2;
    }
    std::vector<std::string> messages;
    vesk::ui::SetMessageHook([&messages](const std::string& sjisText, bool) { messages.push_back(sjisText); });

    std::vector<vesk::pack::ListRow> rows;
    for (int i = 2; i < argc; ++i) {
        vesk::pack::ListRow row;
        row.path = argv[i];
        row.name = std::string(vesk::ArchiveBareName(row.path));
        size_t dot = row.name.rfind('.');
        row.kind = dot == std::string::npos ? std::string() : row.name.substr(dot);
        rows.push_back(row);
    }
    vesk::pack::WriteArchive(rows, argv[1]);
    for (const std::string& text : messages) {
        std::fprintf(stderr, "e2e_packarchive: the writer says: %s\n", vesk::SjisToUtf8(text).c_str());
    }
    if (!messages.empty()) return 1;
    for (const auto& row : rows) std::printf("packed %s\n", row.name.c_str());
    return 0;
}
