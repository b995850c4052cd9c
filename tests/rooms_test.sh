#!/usr/bin/env bash
# The rooms' walls hold: each probe (tests/CMakeLists.txt) includes one header from one room's
# target. A probe of a room's own header must build; a probe of a header of a room above must
# fail, for that header alone being out of reach; so must a probe of a header a room keeps to
# itself, from the room above (.inside.). Nor may a room reach past its walls by a relative
# path, nor use the server's libraries outside serve.
#   rooms_test.sh SOURCE_DIR BUILD_DIR ROOM... -- PROBE:HEADER...
set -uo pipefail
src=$1
build=$2
shift 2
rooms=()
while [ "$1" != -- ]; do
  rooms+=("$1")
  shift
done
shift
failed=0

for room in "${rooms[@]}"; do
  if found=$(grep -n '#include "\.\./' "$src/$room"/*.h "$src/$room"/*.cpp); then
    echo "a room includes by a relative path, past the include folders:" >&2
    echo "$found" >&2
    failed=1
  fi
done

# The server's libraries are private to serve: the compiler finds their headers in /usr/include
# from anywhere, so this is where another room's use of them shows, before a cross build or a
# machine without them fails on it.
for room in "${rooms[@]}"; do
  [ "$room" = serve ] && continue
  if found=$(grep -nE '#include <(boost|nlohmann)/' "$src/$room"/*.h "$src/$room"/*.cpp); then
    echo "the server's libraries used outside serve/:" >&2
    echo "$found" >&2
    failed=1
  fi
done

for pair in "$@"; do
  probe=${pair%%:*}
  header=${pair#*:}
  said=$(cmake --build "$build" --target "$probe" 2>&1)
  built=$?
  case $probe in
    *.own|*.own_inside)
      if [ $built -ne 0 ]; then
        echo "$probe: a room's own header does not build:" >&2
        echo "$said" >&2
        failed=1
      fi
      ;;
    *.inside.*)
      if [ $built -eq 0 ]; then
        echo "$probe: a header another room keeps to itself was included" >&2
        failed=1
      elif ! grep -q "$header is the .* own" <<<"$said"; then
        echo "$probe: the build failed, but not for the header kept to its room:" >&2
        echo "$said" >&2
        failed=1
      fi
      ;;
    *)
      if [ $built -eq 0 ]; then
        echo "$probe: a header of a room above was found" >&2
        failed=1
      elif ! grep -qE "$header['’]?:? (No such file|file not found)|'$header' file not found" <<<"$said"; then
        echo "$probe: the build failed, but not for the header out of reach:" >&2
        echo "$said" >&2
        failed=1
      fi
      ;;
  esac
done
[ $failed -eq 0 ] && echo "every room sees its own headers and those below it, none above"
exit $failed
