// Build tool: turns a version description (see VersionBlockWriter.h) into a C++ source file that puts
// the version block into the executable's version section, where the version library finds it.
//   zv_make_version_block <description file> <output .cpp>
#include "version/VersionBlock.h"
#include "version/VersionBlockWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <description> <output.cpp>\n", argv[0]);
        return 2;
    }
    std::ifstream In(argv[1], std::ios::binary);
    if (!In) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    std::vector<std::byte> Block;
    try {
        Block = Platform::WriteVersionBlock(Platform::ParseVersionDescription(Text));
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], Error.what());
        return 1;
    }

    std::ostringstream Out;
    Out << "// Made by zv_make_version_block from " << argv[1] << "; not to be edited.\n"
        << "// The version block of this executable, in its own section. Nothing refers to it by name.\n"
        << "alignas(4) [[gnu::used, gnu::section(\"" << Platform::VersionSectionName
        << "\")]] static const unsigned char ZvVersionBlock[" << Block.size() << "] = {";
    for (std::size_t I = 0; I < Block.size(); ++I)
        Out << (I % 16 ? " " : "\n    ") << std::to_integer<unsigned>(Block[I]) << ',';
    Out << "\n};\n";
    std::ofstream File(argv[2], std::ios::binary | std::ios::trunc);
    File << Out.str();
    if (!File.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
