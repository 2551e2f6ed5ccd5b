#!/usr/bin/env bash
# Installs a native build into a fresh prefix, as the README tells users to, and checks
# that this puts tessavro-picks, and nothing else, in bin/, and that it runs from there.
# usage: tests/test_install.sh BUILDDIR VERSION
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
installed=$(cd "$prefix" && find . -type f | sort)
if [ "$installed" != "./bin/tessavro-picks" ]; then
  echo "FAIL: installed $installed"
  exit 1
fi
shown=$(cd / && "$prefix/bin/tessavro-picks" --version)
if [ "$shown" != "tessavro-picks $version" ]; then
  echo "FAIL: the installed tool says '$shown'"
  exit 1
fi
echo "install: $prefix/bin/tessavro-picks, $shown"
