# The version a build calls itself. The number is project()'s; it is a
# released version only when CHANGELOG.md has a section "## [<number>] - <date>"
# and its "## [Unreleased]" section lists nothing. Otherwise the build is of
# unreleased work and calls itself "<number>-dev" (outcome lines, version
# resources, --version, the release zip's name), so that it is never taken for
# the release. scripts/release.sh refuses to package such a build.
#
# Sets ADVANCEDENTRYSILENT_VERSION (the text), ADVANCEDENTRYSILENT_RELEASED
# (ON or OFF) and ADVANCEDENTRYSILENT_VERSION_FLAGS (the version resource's
# FILEFLAGS: VS_FF_PRERELEASE for unreleased work).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md advancedentrysilent_changelog)

set(advancedentrysilent_unreleased_entries FALSE)
string(FIND "${advancedentrysilent_changelog}" "## [Unreleased]" advancedentrysilent_at)
if(advancedentrysilent_at GREATER -1)
  string(SUBSTRING "${advancedentrysilent_changelog}" ${advancedentrysilent_at} -1 advancedentrysilent_rest)
  string(LENGTH "## [Unreleased]" advancedentrysilent_heading)
  string(SUBSTRING "${advancedentrysilent_rest}" ${advancedentrysilent_heading} -1 advancedentrysilent_rest)
  string(FIND "${advancedentrysilent_rest}" "\n## [" advancedentrysilent_end)
  string(SUBSTRING "${advancedentrysilent_rest}" 0 ${advancedentrysilent_end} advancedentrysilent_section)
  if(advancedentrysilent_section MATCHES "\n- ")
    set(advancedentrysilent_unreleased_entries TRUE)
  endif()
endif()
string(REPLACE "." "\\." advancedentrysilent_number "${PROJECT_VERSION}")
if(NOT advancedentrysilent_unreleased_entries AND
   advancedentrysilent_changelog MATCHES "\n## \\[${advancedentrysilent_number}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]")
  set(ADVANCEDENTRYSILENT_RELEASED ON)
  set(ADVANCEDENTRYSILENT_VERSION "${PROJECT_VERSION}")
  set(ADVANCEDENTRYSILENT_VERSION_FLAGS "0")
else()
  set(ADVANCEDENTRYSILENT_RELEASED OFF)
  set(ADVANCEDENTRYSILENT_VERSION "${PROJECT_VERSION}-dev")
  set(ADVANCEDENTRYSILENT_VERSION_FLAGS "VS_FF_PRERELEASE")
endif()
# In the cache as well, for the scripts that read a build's version.
set(ADVANCEDENTRYSILENT_VERSION "${ADVANCEDENTRYSILENT_VERSION}" CACHE INTERNAL "The version this build calls itself")
set(ADVANCEDENTRYSILENT_RELEASED "${ADVANCEDENTRYSILENT_RELEASED}" CACHE INTERNAL "Whether that is a released version")
message(STATUS "AdvancedEntrySilent ${ADVANCEDENTRYSILENT_VERSION}")
