// Runs a libFuzzer target without libFuzzer, so that every build - whatever
// its compiler - runs the target's checks: each file of the corpus folders
// once, then pseudo-random inputs of up to 64 bytes.
//   <target> [--random N] FOLDER...
// A check that fails aborts the program, and the test with it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void RunOne(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char* argv[]) {
    long randomInputs = 0;
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--random" && i + 1 < argc) {
            randomInputs = std::strtol(argv[++i], nullptr, 10);
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(argument))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) RunOne(ReadBytes(file));

    // The same inputs in every run, so a failure can be repeated.
    std::mt19937 random(20261212);
    for (long round = 0; round < randomInputs; ++round) {
        std::string input(random() % 65, '\0');
        for (char& c : input) c = static_cast<char>(random());
        RunOne(input);
    }
    std::printf("%zu seeds and %ld random inputs passed\n", files.size(), randomInputs);
    return 0;
}
