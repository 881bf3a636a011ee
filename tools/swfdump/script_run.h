#pragma once
// swfdump's script views: the listing of every action block in assembler
// form, and a run of N frames printing what the scripts trace.
#include <cstdint>
#include <span>

#include "engine/movie_player.h"
#include "swf/swf_file.h"

namespace axplayer::swfdump {

// Every DoAction, DoInitAction and button/clip handler, sprites included.
void PrintScripts(const SwfFile& file);
// Plays `frames` frames on a clock that advances one frame period per
// frame, printing one line per trace; problems (and with `calls`, the
// native functions the scripts called) go to stderr. Returns the number of
// problems reported.
size_t RunAndTrace(MoviePlayer& player, uint32_t frames, bool calls);

} // namespace axplayer::swfdump
