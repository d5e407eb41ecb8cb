// Runs a fuzz target's inputs once each, without libFuzzer, for a build without
// sanitizers: valgrind can then look inside the system's libraries, which are not
// instrumented. Takes files, or folders whose files are all taken.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

int main (int argc, char** argv)
{
    LLVMFuzzerInitialize (&argc, &argv);

    std::vector<std::filesystem::path> inputs;

    for (int i = 1; i < argc; ++i)
    {
        if (std::filesystem::is_directory (argv[i]))
        {
            std::vector<std::filesystem::path> files;

            for (const auto& entry : std::filesystem::directory_iterator (argv[i]))
                if (entry.is_regular_file())
                    files.push_back (entry.path());

            std::sort (files.begin(), files.end());
            inputs.insert (inputs.end(), files.begin(), files.end());
        }
        else
        {
            inputs.emplace_back (argv[i]);
        }
    }

    for (const auto& path : inputs)
    {
        std::ifstream in (path, std::ios::binary);

        if (! in)
        {
            std::fprintf (stderr, "cannot read %s\n", path.c_str());
            return 1;
        }

        const std::vector<std::uint8_t> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        std::printf ("%s\n", path.c_str());
        std::fflush (stdout);
        LLVMFuzzerTestOneInput (bytes.data(), bytes.size());
    }

    std::printf ("%zu inputs run\n", inputs.size());
    return 0;
}
