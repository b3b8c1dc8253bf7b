# shellcheck shell=bash disable=SC2034  # the names set here are for the scripts that source it
# Sourced by the scripts here: check (from tests/e2e), a scratch folder that
# goes away, and a bounded wait.
# shellcheck source=../e2e/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/check.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected_image=1414e953b1a8ea873479aba0b2befe22d11258378d639355d8d9395f775c5dab

sha_of() { sha256sum < "$1" | cut -d' ' -f1; }

# The names in a folder, hidden ones too, on one line.
listing() { (cd "$1" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort | tr '\n' ' '); }

# wait_for SECONDS COMMAND...: until COMMAND succeeds; fails after SECONDS.
wait_for() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# The temporary file of a render into FOLDER, or nothing.
temporary_in() { compgen -G "$1/.*.??????" | head -n 1; }

# Whether a render into FOLDER has a temporary file with bytes in it.
temporary_has_grown() {
    local temporary
    temporary=$(temporary_in "$1")
    [[ -n $temporary && -s $temporary ]]
}

# The parts of a progress line, as extended regular expressions.
time_taken='([0-9]+\.[0-9] s|[0-9]+ min [0-9]{2} s|[0-9]+ h [0-9]{2} min)'
time_left='([0-9]+ s|[0-9]+ min [0-9]{2} s|[0-9]+ h [0-9]{2} min)'
rate='[0-9]+(\.[0-9])? ([kMG] )?samples/s'
