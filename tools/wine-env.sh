# Sourced by the tools: where the project's Wine prefix lives and how Wine is quieted. A prefix
# is made once per machine and reused (it costs about 8 s and 700 MB).
export WINEPREFIX="${VANTOR_WINEPREFIX:-${HOME:-/root}/.cache/vantor/wineprefix}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer, ever.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
