#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it: ./run.sh [file]
set -euo pipefail

args=()
for a in "$@"; do
  # Resolve a file argument before anything changes folder.
  if [ -e "$a" ]; then args+=("$(realpath -- "$a")"); else args+=("$a"); fi
done

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
source "$here/scripts/packages.sh"
ensure_packages "${BUILD_PACKAGES[@]}"

configure_release "$here"
cmake --build "$here/build" --target brackenloop
exec "$here/build/bin/brackenloop" "${args[@]}"
