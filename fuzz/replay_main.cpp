// fuzz/replay_main.cpp: runs a fuzz target's path on files without the fuzzer: each file
// named, or each file of each directory named, once. Exit code 0 when every run ends.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Defined by the fuzz target this main is linked with; its own traps are what make a run fail.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// False means only that the file could not be opened: the target's return value is dropped, since
// a failed check in it ends the whole process instead of returning.
bool run_file(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    std::vector<std::uint8_t> bytes;
    std::uint8_t piece[4096];
    // A 10000-byte file arrives as 4096, 4096 and 1808 bytes, then 0 ends the loop; an empty file
    // still runs, as an input of size 0.
    for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, f)) > 0;)
        bytes.insert(bytes.end(), piece, piece + got);
    std::fclose(f);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 0;
    for (int i = 1; i < argc; i++) {
        struct stat st;
        if (stat(argv[i], &st) != 0) {
            std::fprintf(stderr, "no such file: %s\n", argv[i]);
            return 1;
        }
        std::vector<std::string> files;
        if (S_ISDIR(st.st_mode)) {
            DIR* dir = opendir(argv[i]);
            if (dir == nullptr) return 1;
            // readdir returns null both at the end and on an error; only errno, cleared
            // beforehand, tells them apart.
            errno = 0;
            while (dirent* e = readdir(dir))
                if (e->d_name[0] != '.') files.push_back(std::string(argv[i]) + "/" + e->d_name);
            // Kept before closedir, which may overwrite errno.
            const int listing = errno;
            closedir(dir);
            if (listing != 0) {
                std::fprintf(stderr, "cannot list %s: %s\n", argv[i], std::strerror(listing));
                return 1;
            }
        } else {
            files.push_back(argv[i]);
        }
        for (const std::string& file : files) {
            if (!run_file(file)) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            runs++;
        }
    }
    // No arguments, or only empty directories, must not pass as success.
    if (runs == 0) {
        std::fprintf(stderr, "no files run\n");
        return 1;
    }
    return 0;
}
