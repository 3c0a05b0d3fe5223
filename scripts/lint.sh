#!/usr/bin/env bash
# The lint gate, first in CI: every C++ file of the repository against
# .clang-format, every shell script through shellcheck, and the player's
# JavaScript through eslint with its own settings
# (tools/exporter/player/.eslintrc.json): the page's loader, each part of
# the player script and the parts joined, and the parts' test pages. Every
# check runs even when one before it failed; exits non-zero when any
# failed. Installs what is missing and changes nothing: `clang-format -i
# FILE` applies the layout.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

failed=()

mapfile -t cpp_files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${cpp_files[@]}"; then
    failed+=(clang-format)
fi

# Shell scripts by their suffix, and by their first line where they have
# none (.ci/run); the sourced ones name their shell in a directive.
shell_scripts=()
while IFS= read -r -d '' file; do
    first_line=$(head -c 128 "$file" | head -n 1 | tr -d '\0')
    if [[ $file == *.sh || $first_line =~ ^\#!.*[/\ ](ba)?sh$ ]]; then
        shell_scripts+=("$file")
    fi
done < <(git ls-files -z)
if ! shellcheck --external-sources "${shell_scripts[@]}"; then
    failed+=(shellcheck)
fi

# Debian's eslint keeps its modules in Debian's module folder, which a node
# from elsewhere (NodeSource's) does not search by itself; its default
# report needs a module the package leaves out, the one-line-per-problem
# report does not.
mapfile -t player_scripts < <(git ls-files 'tools/exporter/player/*.js' \
    'tests/exporter/player_parts/*.js')
if ! NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} \
    eslint --format unix --max-warnings 0 "${player_scripts[@]}"; then
    failed+=(eslint)
fi
# Each part names what it takes from the others and gives them; joined as
# the build joins them (their order does not matter here), a name that no
# part gives, or one that none takes, is an error.
mapfile -t player_parts < <(git ls-files 'tools/exporter/player/script/*.js')
joined=$(mktemp)
trap 'rm -f "$joined"' EXIT
if ! cmake -DOUTPUT="$joined" "-DPARTS=$(IFS=';' && echo "${player_parts[*]}")" \
    -P cmake/AssembleScript.cmake ||
    ! NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH} \
        eslint --format unix --max-warnings 0 --stdin \
        --stdin-filename tools/exporter/player/script/joined.js <"$joined"; then
    failed+=(eslint-joined)
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo "lint: FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "lint: clang-format (${#cpp_files[@]} files), shellcheck (${#shell_scripts[@]})," \
    "eslint (${#player_scripts[@]}, and ${#player_parts[@]} parts joined): clean"
