# Who the program is, as the desktop and the package manager see it. Everything comes from
# the maker's web address in ui/MakerWebAddress.h, so that there is one place to change it.
#   QUILLET_HOMEPAGE  https://quillet.example.org/
#   QUILLET_APP_ID    org.example.quillet (the host's labels in reverse order)
file(STRINGS ${PROJECT_SOURCE_DIR}/ui/MakerWebAddress.h quillet_address_line
     REGEX "MakerWebAddress = QStringLiteral")
if(NOT quillet_address_line MATCHES "\"(https?://([^/\"]+)/?)\"")
    message(FATAL_ERROR "No web address found in ui/MakerWebAddress.h")
endif()
set(QUILLET_HOMEPAGE "${CMAKE_MATCH_1}")
string(REPLACE "." ";" quillet_host_labels "${CMAKE_MATCH_2}")
list(REVERSE quillet_host_labels)
list(JOIN quillet_host_labels "." QUILLET_APP_ID)
