#pragma once
// Whether this build runs under the address sanitizer, whose own checks need
// descriptors (a pipe to probe memory) and report faults that are none when
// they have too few: a case that leaves a program almost none is not given.

#ifdef __SANITIZE_ADDRESS__
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

constexpr const char* Sanitizer_Needs_Descriptors =
    "the sanitizers' checks need descriptors of their own (a pipe to probe memory) and report "
    "faults that are none without them";
