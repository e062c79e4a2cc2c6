#pragma once
// The file layer's large transfers, each split over workers (Workers.h) in
// disjoint slices; every call returns when all of its slices are done.

#include <cstdint>

// Reads Count bytes from the current position of Fd into Buffer, each worker
// reading its slice with pread, and moves the position past them. A slice
// that comes up short, because the file ends early or shrinks meanwhile, is
// "Read beyond end of file"; the first failing slice in file order is the
// error raised.
void Read_In_Slices(int Fd, char* Buffer, std::int64_t Count);

// Copies Count bytes to the range of Fd that starts at Offset, which must be
// preallocated already, so that no page of a mapping can lack room on the
// disk. With four workers or more the calling thread writes the first part
// with pwrite; then it and the other workers take the rest a window at a
// time, the calling thread with pwrite, the others through a shared mapping
// of the file. With two or three, all of them map. A failed pwrite raises
// its error, "Disk full" when it wrote nothing. False with one worker, or
// when the file cannot be mapped: the range then holds anything, and a plain
// write has to follow.
bool Write_Through_Mappings(int Fd, const char* Buffer, std::int64_t Offset, std::int64_t Count);
