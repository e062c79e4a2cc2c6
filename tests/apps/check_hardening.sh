#!/usr/bin/env bash
# Every build's programs carry the hardening that Debian builds its packages
# with, the core-only build's companion included: a relocation table bound
# at start (BIND_NOW) and then read-only (GNU_RELRO), and, where the build
# optimises, the checked libc calls of _FORTIFY_SOURCE.
#
# check_hardening.sh BUILD_TYPE PROGRAM...
set -euo pipefail

build_type=$1
shift
failed=0
for program in "$@"; do
  name=$(basename "$program")
  # Read whole first: grep -q stopping early would fail the pipe.
  dynamic=$(readelf -dW "$program") segments=$(readelf -lW "$program")
  symbols=$(readelf --dyn-syms -W "$program")
  grep -Eq '\(FLAGS\) +.*BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' <<<"$dynamic" ||
    { echo "FAIL: $name is not linked with -z now" >&2; failed=1; }
  grep -q GNU_RELRO <<<"$segments" ||
    { echo "FAIL: $name has no read-only relocations (-z relro)" >&2; failed=1; }
  if [ "$build_type" != Debug ]; then
    grep -Eq ' __[a-z]+_chk(@|$)' <<<"$symbols" ||
      { echo "FAIL: $name calls no checked libc function (_FORTIFY_SOURCE)" >&2; failed=1; }
  fi
done
[ $failed -eq 0 ] && echo "hardened: $*"
exit $failed
