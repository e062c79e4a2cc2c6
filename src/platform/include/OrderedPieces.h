#pragma once
// Work in numbered pieces that the workers (Workers.h) make in any order and
// the calling thread uses strictly in order, as a file is written: while it
// writes one piece the others make the next ones.

#include <functional>

// Makes and uses pieces 0 .. Count - 1 on Workers threads, the calling
// thread among them. Make(piece, slot) may run on any of them, several at
// once; Use(first, count) runs on the calling thread, for the pieces in
// order in runs of Run (the last run may be shorter), once Make of all of
// them is done. Slot (piece mod Slots, Slots a multiple of Run) names the
// caller's buffer the piece is made in, so the slots of one run follow one
// another: a piece is made only once the run that held its slot before has
// been used. The first exception that Make or Use throws stops the work and
// is thrown again once every thread is done; one worker makes and uses each
// piece in turn.
void Make_And_Use_In_Order(int Count, int Workers, int Slots, int Run,
                           const std::function<void(int Piece, int Slot)>& Make,
                           const std::function<void(int First, int Count)>& Use);
