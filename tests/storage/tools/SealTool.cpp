// The sealed envelope on the command line, for the interoperability test with an independent
// implementation (tests/storage/sealed_interop.py). The password is the first line of standard
// input, used as it is.
//   seal-tool seal <opslimit> <memlimit> <plain file> <sealed file>
//   seal-tool open <sealed file> <plain file>
// Exit code 0 when done, 1 when the envelope refused (its status on standard error), 2 for a
// usage or file error.
#include "storage/SealedEnvelope.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using namespace wrenfold;

bool readFile(const char* path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return static_cast<bool>(in);
}

bool writeFile(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

SecretBytes readPassword() {
    std::string line;
    std::getline(std::cin, line);
    SecretBytes password = SecretBytes::copyOf(line);
    line.assign(line.size(), '\0');
    return password;
}

int sealCommand(char** argv) {
    std::string plain;
    if (!readFile(argv[4], plain)) {
        std::cerr << "cannot read " << argv[4] << "\n";
        return 2;
    }
    const sealed::KdfParams params{std::stoull(argv[2]), std::stoull(argv[3])};
    const sealed::SealResult sealedFile = sealed::seal(plain, readPassword(), params);
    if (!sealedFile.ok) {
        std::cerr << sealedFile.error << "\n";
        return 1;
    }
    return writeFile(argv[5], sealedFile.bytes) ? 0 : 2;
}

int openCommand(char** argv) {
    std::string bytes;
    if (!readFile(argv[2], bytes)) {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 2;
    }
    const sealed::OpenResult opened = sealed::open(bytes, readPassword());
    if (!opened.ok()) {
        std::cerr << sealed::describe(opened.status) << ": " << opened.detail << "\n";
        return 1;
    }
    return writeFile(argv[3], opened.plain) ? 0 : 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "seal" && argc == 6) {
        return sealCommand(argv);
    }
    if (command == "open" && argc == 4) {
        return openCommand(argv);
    }
    std::cerr << "usage: seal-tool seal <opslimit> <memlimit> <plain> <sealed>\n"
                 "       seal-tool open <sealed> <plain>\n";
    return 2;
}
