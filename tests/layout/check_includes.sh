#!/usr/bin/env bash
# The folders at the bottom of the editor stay at the bottom: src/store
# includes only store/ and platform/ headers, and src/platform only its own
# (system headers aside).  An include of a bare name is a file of the same
# folder.  Prints each include that breaks this, as file:line: text, and fails
# when there is one.
#
#   tests/layout/check_includes.sh [SOURCE_DIR]     (default: the repository)
set -uo pipefail
top=${1:-$(cd "$(dirname "$0")/../.." && pwd)}

# folder, then the folders its files may include from.
rules=(
  "store store platform"
  "platform platform"
)

broken=0
for rule in "${rules[@]}"; do
  read -r folder allowed <<<"$rule"
  dir="$top/src/$folder"
  [ -d "$dir" ] || { echo "check_includes: no folder $dir" >&2; exit 2; }
  pattern=$(printf '%s/|' $allowed)
  pattern="^(${pattern%|})"
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    text=${hit#*:*:}
    name=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")
    case $name in */*) ;; *) continue ;; esac
    if ! grep -Eq "$pattern" <<<"$name"; then
      echo "${hit#"$top/"}"
      broken=1
    fi
  done < <(grep -rnE --include='*.h' --include='*.cpp' \
             '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$dir")
done

if [ $broken -ne 0 ]; then
  echo "check_includes: src/store may include only store/ and platform/, src/platform only platform/" >&2
  exit 1
fi
echo "check_includes: src/store and src/platform include nothing above them"
