# Sourced by the runners of the node tests: the tests make their scratch folders in a temporary
# folder of their own, and no_scratch_left fails when one is still there once they ended.
scratch_parent=$(mktemp -d)
export TMPDIR=$scratch_parent
# The secret serve keeps goes in a configuration folder of the run's own, never the user's.
export XDG_CONFIG_HOME=$scratch_parent/config
no_scratch_left() {
  local left
  left=$(find "$scratch_parent" -mindepth 1 -maxdepth 1 -name 'matchup-serve-*')
  if [ -n "$left" ]; then
    echo "scratch folders left behind by the tests:" >&2
    echo "$left" >&2
    rm -rf "$scratch_parent"
    return 1
  fi
  rm -rf "$scratch_parent"
}
