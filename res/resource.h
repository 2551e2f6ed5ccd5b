/* Identifiers shared by the resource script and the code. */

/* Resources: the dialog template, the icon group, the logo bitmap. */
#define IDD_PICK 1
#define IDI_APP 1
#define IDB_LOGO 1

/* Controls of IDD_PICK. The number boxes are consecutive, smallest number first. */
#define IDC_CHANGE 1024
#define IDC_LOGO 1088
#define IDC_NUMBER1 1152
#define IDC_NUMBER2 1153
#define IDC_NUMBER3 1154
#define IDC_NUMBER4 1155
#define IDC_NUMBER5 1156
