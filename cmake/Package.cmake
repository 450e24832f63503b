# `cmake --install` puts the reusable libraries where another CMake project
# finds them with find_package(AdvancedEntrySilent): the headers in include/,
# the static libraries in lib/, and a package configuration giving the
# targets AdvancedEntrySilent::NStringTool (every platform),
# AdvancedEntrySilent::CRegistry2 (32-bit Windows) and
# AdvancedEntrySilent::Reader (Windows, x86 or x64 as built: the DLL in bin/,
# its import library in lib/).
include(CMakePackageConfigHelpers)

set(advancedentrysilent_libraries NStringTool)
install(FILES src/NStringTool/NStringTool.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET CRegistry2)
  list(APPEND advancedentrysilent_libraries CRegistry2)
  install(FILES src/CRegistry2/CRegistry2.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()
if(TARGET Reader)
  list(APPEND advancedentrysilent_libraries Reader)
  install(FILES src/Reader/include/AdvancedEntrySilentReader.h src/Reader/include/AdvancedEntrySilentReader.hpp
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()

install(TARGETS ${advancedentrysilent_libraries} EXPORT AdvancedEntrySilentTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(advancedentrysilent_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/AdvancedEntrySilent)
install(EXPORT AdvancedEntrySilentTargets NAMESPACE AdvancedEntrySilent::
        DESTINATION ${advancedentrysilent_package_dir})
configure_package_config_file(cmake/AdvancedEntrySilentConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/AdvancedEntrySilentConfig.cmake
  INSTALL_DESTINATION ${advancedentrysilent_package_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/AdvancedEntrySilentConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/AdvancedEntrySilentConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/AdvancedEntrySilentConfigVersion.cmake
        DESTINATION ${advancedentrysilent_package_dir})
