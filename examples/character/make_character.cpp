// Writes the example desktop character movie: make_character OUT.swf
#include <cstdio>

#include "character_movie.h"

// The only argument is the output path; any other count of arguments prints the usage and exits
// with 2, before the movie is built.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_character OUT.swf\n");
        return 2;
    }
    auto bytes = axexamples::BuildCharacterMovie();
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    // A short write clears ok, but fclose still runs so the file is closed, and a failed close
    // also gives exit code 1.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : 1;
}
