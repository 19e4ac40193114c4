// e2e_packarchive <archive> <file>...: writes the files into a data archive, each under its bare
// file name, in the order given, so the end-to-end run can play the sample from an archive.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "shared/archive.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: e2e_packarchive <archive> <file>...\n");
        return 2;
    }
    const std::string archive = argv[1];
    const std::string partial = archive + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "e2e_packarchive: cannot write %s\n", partial.c_str());
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "e2e_packarchive: cannot read %s\n", argv[i]);
            std::remove(partial.c_str());
            return 1;
        }
        std::string name(vesk::ArchiveBareName(argv[i]));
        out << vesk::ArchiveEntryLines(name, static_cast<uint32_t>(bytes.size())) << bytes;
        std::printf("packed %s (%zu bytes)\n", name.c_str(), bytes.size());
    }
    out.close();
    if (!out || std::rename(partial.c_str(), archive.c_str()) != 0) {
        std::fprintf(stderr, "e2e_packarchive: cannot finish %s\n", archive.c_str());
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
