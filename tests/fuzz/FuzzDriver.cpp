// A seeded stand-in for a coverage-guided fuzzing engine, so that every build (GCC
// included) can run the fuzz targets: it runs the target's built-in seeds and the files
// given, then a fixed number of inputs mutated from them with a seeded generator. The
// same seed gives the same inputs, so a failure found here is repeated by the same
// command line.
//
//   fuzz_<target> [--runs N] [--seed S] [--max-len BYTES] [FILE|DIR ...]
#include "FuzzTarget.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void run(const Bytes& input)
{
    LLVMFuzzerTestOneInput(input.data(), input.size());
}

// One to four edits of the kinds that find faults in binary formats: bit flips, random
// bytes, extreme 8-byte values (doubles), insertions, deletions, truncation and
// splices with another seed.
Bytes mutate(const std::vector<Bytes>& seeds, std::mt19937_64& random, std::size_t maxLength)
{
    auto pick = [&random](std::size_t n) { return n == 0 ? 0 : std::size_t(random() % n); };
    Bytes b = seeds.empty() ? Bytes{} : seeds[pick(seeds.size())];
    static const std::uint64_t kExtremes[] = {
        0x0000000000000001ull, 0x0010000000000000ull, 0x7FEFFFFFFFFFFFFFull, 0x7FF8000000000000ull,
        0x7FF0000000000000ull, 0xFFF0000000000000ull, 0x3FF0000000000001ull, 0xBFF0000000000000ull,
        0xFFFFFFFFFFFFFFFFull, 0x0000000000000000ull,
    };
    const unsigned edits = 1 + unsigned(random() % 4);
    for (unsigned e = 0; e < edits; ++e)
    {
        switch (random() % 9)
        {
        case 0:
            if (!b.empty())
                b[pick(b.size())] ^= std::uint8_t(1u << (random() % 8));
            break;
        case 1:
            if (!b.empty())
                b[pick(b.size())] = std::uint8_t(random());
            break;
        case 2:
            if (b.size() >= 8)
            {
                const std::uint64_t v = kExtremes[pick(std::size(kExtremes))];
                const std::size_t at = pick(b.size() - 7);
                for (int i = 0; i < 8; ++i)
                    b[at + i] = std::uint8_t(v >> (8 * i));
            }
            break;
        case 3:
        {
            const std::size_t at = pick(b.size() + 1);
            const std::size_t n = 1 + pick(16);
            Bytes extra(n);
            for (auto& x : extra)
                x = std::uint8_t(random());
            b.insert(b.begin() + long(at), extra.begin(), extra.end());
            break;
        }
        case 4:
            if (!b.empty())
            {
                const std::size_t at = pick(b.size());
                const std::size_t n = 1 + pick(std::min<std::size_t>(16, b.size() - at));
                b.erase(b.begin() + long(at), b.begin() + long(at + n));
            }
            break;
        case 5: b.resize(pick(b.size() + 1)); break;
        case 7:
            // Longer programs reach deeper states than edits of short seeds do.
            for (std::size_t n = 1 + pick(256); n > 0; --n)
                b.push_back(std::uint8_t(random()));
            break;
        case 6:
            if (!seeds.empty())
            {
                const Bytes& other = seeds[pick(seeds.size())];
                const std::size_t from = pick(other.size() + 1);
                const std::size_t at = pick(b.size() + 1);
                b.resize(at);
                b.insert(b.end(), other.begin() + long(from), other.end());
            }
            break;
        default:
            for (auto& x : b)
                if (random() % 16 == 0)
                    x = std::uint8_t(random());
            break;
        }
    }
    if (b.size() > maxLength)
        b.resize(maxLength);
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned long runs = 1000;
    std::uint64_t seed = 1;
    std::size_t maxLength = 4096;
    std::vector<Bytes> seeds = zt::fuzz::builtInSeeds();
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc)
            runs = std::strtoul(argv[++i], nullptr, 10);
        else if (arg == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--max-len" && i + 1 < argc)
            maxLength = std::strtoul(argv[++i], nullptr, 10);
        else if (std::filesystem::is_directory(arg))
        {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    seeds.push_back(readFile(entry.path()));
        }
        else if (std::filesystem::is_regular_file(arg))
            seeds.push_back(readFile(arg));
        else
        {
            std::cerr << "usage: " << argv[0]
                      << " [--runs N] [--seed S] [--max-len BYTES] [FILE|DIR ...]\n";
            return 2;
        }
    }

    for (const Bytes& s : seeds)
        run(s);
    std::mt19937_64 random(seed);
    for (unsigned long i = 0; i < runs; ++i)
        run(mutate(seeds, random, maxLength));
    std::cout << argv[0] << ": " << seeds.size() << " seeds and " << runs
              << " mutated inputs (seed " << seed << ") passed every check\n";
    return 0;
}
