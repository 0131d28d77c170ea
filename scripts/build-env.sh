# Sourced by the build scripts. moc, which AUTOMOC runs once per header of every target and which no
# compiler cache keeps, spends much of its time taking fresh memory one small page at a time; with
# malloc on transparent huge pages it needs about a third less CPU (a 2-core CI run builds some 360
# moc outputs). Only the allocator's page size changes, never what a program does.
export GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1"

# ccache reuses compiles on a precompiled header (cmake/KvHelpers.cmake, kv_share_precompiled_headers)
# only with this leeway.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime"
