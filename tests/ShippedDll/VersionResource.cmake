# The version the build was made with, as every shipped DLL's version
# resource and the stand-in's --version tell it, against the project's version.
advancedentrysilent_test(VersionResourceTest
  SOURCES VersionResourceTest.cpp
  LIBS TestSupport version)
target_compile_definitions(VersionResourceTest PRIVATE
  EXPECTED_VERSION="${ADVANCEDENTRYSILENT_VERSION}"
  EXPECTED_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  EXPECTED_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  EXPECTED_VERSION_PATCH=${PROJECT_VERSION_PATCH})
advancedentrysilent_shipped_targets(shipped_targets)
add_dependencies(VersionResourceTest ${shipped_targets} installer-host)
set_tests_properties(VersionResourceTest PROPERTIES ENVIRONMENT
  "ADVANCEDENTRYSILENT_BIN=${CMAKE_BINARY_DIR}/bin;ADVANCEDENTRYSILENT_SHIPPED_DLLS=${CMAKE_BINARY_DIR}/shipped-dlls.txt")
