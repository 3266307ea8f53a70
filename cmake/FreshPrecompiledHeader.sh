#!/bin/sh
# Launcher of a precompiled header's compile: removes the previous header (the file after -o),
# then runs the rest of the command line (the compiler cache and the compiler). A previous header
# left in place is what the compiler picks up for the -include of the new one, so the cache's
# preprocessed key would see only that old header and not the sources it came from.
previous=
for argument in "$@"; do
  if [ "$previous" = "-o" ]; then
    rm -f "$argument"
  fi
  previous=$argument
done
exec "$@"
