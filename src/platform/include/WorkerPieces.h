#pragma once
// Work in numbered pieces that the workers (Workers.h) take one at a time,
// whichever is free, in no order, such as tiles each written on its own.

#include <cstdint>
#include <functional>

// Makes pieces 0 .. Count - 1 on up to Workers threads, the calling thread
// among them: Make(piece, worker) runs on worker 0 (the calling thread) ..
// Workers - 1, so that each worker may keep buffers of its own. The first
// exception that Make throws stops the workers from taking more pieces and
// is thrown again once every thread is done; so is "Stopped by a signal"
// when a signal asks to stop (StopSignals.h) before every piece is made.
void Make_Pieces(std::int64_t Count, int Workers,
                 const std::function<void(std::int64_t Piece, int Worker)>& Make);
