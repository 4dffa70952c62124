# The Debian package: `make package` (or cpack -G DEB in a release build)
# makes tessarin_<version>_<arch>.deb. The version is the project's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessarin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tessarin developers <tessarin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A console program for one operator, who logs in and then registers
customers with their price of each unit, makes their monthly bills, shows a
bill with its total amount and deletes bills. The data live in five small
files in the working directory, written so that a crash or a full disk
never loses or corrupts a confirmed record. The companion tool
tessarin-passwd makes the login settings; tessarin-report lists, finds and
exports the customers and bills (as columns, CSV or JSON) and checks the
files, without changing them; tessarin-edit corrects a customer's name or
price, or removes a customer registered by mistake; tessarin-import makes
customers or a month's bills from a CSV sheet, all rows or none.")

# Debian wants compressed manual pages and a copyright file and changelog
# in the package's doc folder; that is done on the staged files, so that a
# plain `cmake --install` stays as it is.
set(CPACK_TESSARIN_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianStaging.cmake)

include(CPack)
