# Artwork compiled into the program. Included from src/CMakeLists.txt after quorvel_artwork exists;
# every file is reachable as ":/art/<name>" (for example ":/art/background.svg").
#   icon.svg          window icon and the About box's program icon
#   banner.svg        main window banner (7035 x 420 twips)
#   background.svg    main window background, the whole client area at 96 dpi (800 x 600)
#   about-banner.svg  About box banner (2715 x 480 twips)
#   about-ok.svg      About box picture that acts as the OK button (1280 x 1500 twips)
#   deadcell.svg      register-grid fill for cells that never hold a value (107 x 28 px)
#   msnlsn.svg        msn/lsn legend for the header cell of the flash and RAM grids (990 x 370 twips)
qt_add_resources(quorvel_artwork "artwork"
  PREFIX "/art"
  BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES
    ${CMAKE_CURRENT_LIST_DIR}/icon.svg
    ${CMAKE_CURRENT_LIST_DIR}/banner.svg
    ${CMAKE_CURRENT_LIST_DIR}/background.svg
    ${CMAKE_CURRENT_LIST_DIR}/about-banner.svg
    ${CMAKE_CURRENT_LIST_DIR}/about-ok.svg
    ${CMAKE_CURRENT_LIST_DIR}/deadcell.svg
    ${CMAKE_CURRENT_LIST_DIR}/msnlsn.svg
)
