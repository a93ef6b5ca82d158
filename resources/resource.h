// Resource identifiers, shared by parvelo.rc and the window code.
#pragma once

#define IDI_APP 101
#define IDD_LICENCES 102
#define IDR_LICENCE_TEXT 103
#define IDC_LICENCE_TEXT 104
