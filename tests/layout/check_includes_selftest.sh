#!/usr/bin/env bash
# The include check itself: on a small tree with one upward include in the
# store and one in the platform it names exactly those two and fails.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fixture="$here/../fixtures/includes"
out=$("$here/check_includes.sh" "$fixture" 2>/dev/null)
rc=$?
expected='src/store/holder.cpp:5:#include "display/message.h"
src/platform/clock.h:3:#include "store/buffer.h"'
if [ $rc -ne 1 ] || [ "$out" != "$expected" ]; then
  echo "check_includes gave rc $rc and:"
  echo "$out"
  echo "expected rc 1 and:"
  echo "$expected"
  exit 1
fi
