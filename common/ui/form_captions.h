// The captions the forms (*.ui) are designed with, as language entries:
// each window applies its rows after setupUi, so that the language file
// gives every caption; the shipped file gives the designed ones. Objects
// that show one text share its entry. Captions a window sets itself
// afterwards (from entries of its own, or from what it shows) have no row
// here.
#pragma once

#include <QWidget>
#include <string_view>

#include "common/language.h"

// One row of the table: form and object pick the target, kind picks how the text is set, entry and
// builtIn give the text. Rows are brace-initialised by position, so the order of the fields is
// part of every row; form and object are both plain strings, and a row with the two swapped would
// still compile but match no form. For {"CalculatorWindow", "TabSheet1", TabTitle, 1349, "Basic
// indicators"} the calculator's call finds TabSheet1, asks LangOr for 1349 and hands the text to
// SetPageTitle.
struct FormCaption {
  // Each value has its own case in the switch of ApplyFormCaptions, which has no default: a kind
  // added here without a case there leaves its rows without effect at run time. The enum is
  // unscoped inside the struct, so rows write FormCaption::Text and the like. Three kinds set a Qt
  // property by its name; TabTitle alone needs a search through the parents, because the title
  // belongs to the container and not to the page.
  enum Kind {
    // In a button's text an ampersand marks the shortcut letter: "&Close" of entry 1376 shows as
    // Close and answers to Alt+C, so a translation has to place its own ampersand to keep a
    // shortcut. Line edits have a "text" property too, and a row naming one would overwrite what
    // is typed in it, so rows should name the label beside the input, as UserLabel does for the
    // user name.
    Text,         // the "text" property (labels, buttons, check boxes)
    // A QGroupBox has no "text" property, which is why it needs a kind apart from Text. Some
    // titles carry a space at either end, as " Indicator " does, while others such as "Sex" have
    // none; the spaces are part of the string and ApplyFormCaptions does not trim them, so a
    // translation that should look the same needs them as well.
    Title,        // a group box's title
    // The row names the page, not the tab widget around it: the search begins at the page's
    // parent, so naming the tab widget would not reach its own tabs. The nearest QTabWidget or
    // QToolBox above the page ends the search, and the page must be one of that holder's own
    // pages, since indexOf gives -1 for a widget deeper inside a page and no title changes. An
    // object that is not a widget is passed over.
    TabTitle,     // the title of a tab page in its tab widget
    // Meant for the form's top widget, because the title of a child widget is stored but appears
    // in no title bar. The object's name need not equal the form's: the calculator's row names
    // calcf and the one of MilestonesWindow names MotorMS, while HandheldUserWindow has the same
    // name in both columns. Named compares root's own name first, so such a row can reach the
    // window itself.
    WindowTitle,  // the window's caption
  };
  // Compared whole and with case against the string a window passes to ApplyFormCaptions, as
  // HandheldUserWindow's constructor does with its own name. If the two differ, no row matches,
  // nothing is reported and the captions stay as setupUi left them. The column also keeps equal
  // object names apart: BitBtn1 is "&Close" in GrowthChartWindow, "OK" in ImportMappingWindow and
  // "Back to main page" in MainMenu.
  const char* form;    // the form's class in its .ui file
  // Matched exactly, case included, against objectName, at any depth below the window. findChild
  // returns a single object, so the name has to be unique within the window; the calculator
  // therefore has girl on one page and girl_2 on the other. The name is read as Latin-1, unlike
  // the caption, so keep it to ASCII. When an object is renamed in the form its row must follow,
  // or the row is skipped without a message.
  const char* object;  // the object's name in the form
  // Has to suit the class of the object, which nothing checks. SexGroup in SearchWindow is a group
  // box and takes Title, so its "title" property receives the text. With Text instead, setProperty
  // would find no such property, store the value as a dynamic one and return false, which
  // ApplyFormCaptions ignores: the box would keep its designed title.
  Kind kind;
  // The number LangOr is asked for. Changing the text of a shared entry changes every row that
  // uses it: 1362 stands for all the "Graph" buttons of the calculator and the assessment window.
  // Texts that differ only in case have separate numbers, as 1405 "First name" and 1427 "First
  // Name" do, or 1433 "To" and 1436 "to". Rows with the same number carry the same builtIn; keep
  // it so, or one entry would stand for two designed texts.
  int entry;
  // Handed to LangOr together with entry. It points to a string literal, which lives as long as
  // the program, so nothing owns or frees it. Long captions are split over several literals that
  // the compiler joins without adding anything: in the MainMenu row for Label2 the first piece
  // ends in "Growth " with its space, and without that the joined text would read
  // "GrowthStandards".
  const char* builtIn;  // UTF-8, the form's own caption
};

// The rows are grouped by form for the reader only; ApplyFormCaptions goes through the whole table
// on each call and applies matches in table order, so if two rows set the same caption of one
// object the later one would win. The size is deduced, so a row can be added or removed without
// changing a count. A new form needs its rows here and a call after its setupUi with the same form
// string. Being inline constexpr, the table is one object shared by all files that include it and
// is ready before any code runs.
inline constexpr FormCaption kFormCaptions[] = {
    // archive window (individual/ui/archive_window.ui)
    {"ArchiveWindow", "Label1", FormCaption::Text, 1381, "Archived children"},
    {"ArchiveWindow", "Delete", FormCaption::Text, 1382, "Delete"},
    {"ArchiveWindow", "Restore", FormCaption::Text, 1383, "Restore"},
    {"ArchiveWindow", "CloseButton", FormCaption::Text, 1384, "Close"},
    // assessment options window (individual/ui/assessment_options_window.ui)
    {"AssessmentOptionsWindow", "ReferenceGroup", FormCaption::Title, 1385,
     " Anthropometric standards/reference "},
    {"AssessmentOptionsWindow", "QorStandards", FormCaption::Text, 1386, "QOR standards"},
    {"AssessmentOptionsWindow", "NchsReference", FormCaption::Text, 1387, "NCHS reference"},
    {"AssessmentOptionsWindow", "IdGroup", FormCaption::Title, 1388, " ID assignment "},
    {"AssessmentOptionsWindow", "Automatic", FormCaption::Text, 1389, "Automatic"},
    {"AssessmentOptionsWindow", "Manual", FormCaption::Text, 1390, "Manual"},
    {"AssessmentOptionsWindow", "GeographicLocation", FormCaption::Text, 1391,
     "Data for geographic location"},
    {"AssessmentOptionsWindow", "CloseButton", FormCaption::Text, 1384, "Close"},
    // assessment window (individual/ui/assessment_window.ui)
    {"AssessmentWindow", "Hint2", FormCaption::Text, 1392, "select a child below"},
    {"AssessmentWindow", "Search", FormCaption::Text, 1393, "Search"},
    {"AssessmentWindow", "ListAll", FormCaption::Text, 1394, "List All"},
    {"AssessmentWindow", "BasicData", FormCaption::TabTitle, 1395, "Basic data"},
    {"AssessmentWindow", "IdNoLabel", FormCaption::Text, 1396, "ID no."},
    {"AssessmentWindow", "ParentalBmi", FormCaption::Title, 1397, "Parental BMI"},
    {"AssessmentWindow", "WeightHeading", FormCaption::Text, 1356, "Weight (kg)"},
    {"AssessmentWindow", "HeightHeading", FormCaption::Text, 1398, "Height (cm)"},
    {"AssessmentWindow", "BmiHeading", FormCaption::Text, 1399, "BMI"},
    {"AssessmentWindow", "MotherLabel", FormCaption::Text, 1400, "Mother"},
    {"AssessmentWindow", "FatherLabel", FormCaption::Text, 1401, "Father"},
    {"AssessmentWindow", "NotesLabel", FormCaption::Text, 1402, "Notes"},
    {"AssessmentWindow", "Parents", FormCaption::TabTitle, 1403, "Parent/caretaker"},
    {"AssessmentWindow", "MotherGroup", FormCaption::Title, 1404, "Mother/caretaker"},
    {"AssessmentWindow", "MotherFirstNameLabel", FormCaption::Text, 1405, "First name"},
    {"AssessmentWindow", "MotherFamilyNameLabel", FormCaption::Text, 1406, "Family name"},
    {"AssessmentWindow", "MotherBirthdateLabel", FormCaption::Text, 1407, "Birthdate"},
    {"AssessmentWindow", "FatherGroup", FormCaption::Title, 1408, "Father/caretaker"},
    {"AssessmentWindow", "FatherFirstNameLabel", FormCaption::Text, 1405, "First name"},
    {"AssessmentWindow", "FatherFamilyNameLabel", FormCaption::Text, 1406, "Family name"},
    {"AssessmentWindow", "FatherBirthdateLabel", FormCaption::Text, 1407, "Birthdate"},
    {"AssessmentWindow", "Address", FormCaption::TabTitle, 1409, "Address"},
    {"AssessmentWindow", "StreetLabel", FormCaption::Text, 1410, "Street info"},
    {"AssessmentWindow", "PlaceLabel", FormCaption::Text, 1411, "Place"},
    {"AssessmentWindow", "PostalCodeLabel", FormCaption::Text, 1412, "ZIP/postal code"},
    {"AssessmentWindow", "PhoneLabel", FormCaption::Text, 1413, "Phone number"},
    {"AssessmentWindow", "EmailLabel", FormCaption::Text, 1414, "E-Mail"},
    {"AssessmentWindow", "DistrictLabel", FormCaption::Text, 1415, "District"},
    {"AssessmentWindow", "ProvinceLabel", FormCaption::Text, 1416, "Province"},
    {"AssessmentWindow", "StateLabel", FormCaption::Text, 1417, "State"},
    {"AssessmentWindow", "CountryLabel", FormCaption::Text, 1418, "Country"},
    {"AssessmentWindow", "Geographic", FormCaption::TabTitle, 1419, "Geographic location"},
    {"AssessmentWindow", "VisitTable", FormCaption::TabTitle, 1420, "Basic data table"},
    {"AssessmentWindow", "NoteTable", FormCaption::TabTitle, 1421, "Additional clinical data"},
    {"AssessmentWindow", "PercentileHeading", FormCaption::Text, 1360, "Percentile"},
    {"AssessmentWindow", "ZScoreHeading", FormCaption::Text, 1361, "z-score"},
    {"AssessmentWindow", "WhGraph", FormCaption::Text, 1362, "Graph"},
    {"AssessmentWindow", "HaGraph", FormCaption::Text, 1362, "Graph"},
    {"AssessmentWindow", "WaGraph", FormCaption::Text, 1362, "Graph"},
    {"AssessmentWindow", "BmiGraph", FormCaption::Text, 1362, "Graph"},
    {"AssessmentWindow", "AdditionalHeading", FormCaption::Text, 1422,
     "The following QOR child growth standards are available"},
    {"AssessmentWindow", "AdditionalCaption1", FormCaption::Text, 1365, "MUAC-for-age"},
    {"AssessmentWindow", "AdditionalGraph1", FormCaption::Text, 1362, "Graph"},
    {"AssessmentWindow", "AdditionalCaption2", FormCaption::Text, 1423, "HC-for-age"},
    {"AssessmentWindow", "AdditionalGraph2", FormCaption::Text, 1362, "Graph"},
    {"AssessmentWindow", "AdditionalCaption3", FormCaption::Text, 1424, "TSF-for-age"},
    {"AssessmentWindow", "AdditionalGraph3", FormCaption::Text, 1362, "Graph"},
    {"AssessmentWindow", "AdditionalCaption4", FormCaption::Text, 1425, "SSF-for-age"},
    {"AssessmentWindow", "AdditionalGraph4", FormCaption::Text, 1362, "Graph"},
    // calculator (calculator/calculator_window.ui)
    {"CalculatorWindow", "calcf", FormCaption::WindowTitle, 1348, "Anthropometric calculator"},
    {"CalculatorWindow", "Label5", FormCaption::Text, 1348, "Anthropometric calculator"},
    {"CalculatorWindow", "TabSheet1", FormCaption::TabTitle, 1349, "Basic indicators"},
    {"CalculatorWindow", "GroupBox2", FormCaption::Title, 1350, "Sex"},
    {"CalculatorWindow", "girl", FormCaption::Text, 1351, "Female"},
    {"CalculatorWindow", "boy", FormCaption::Text, 1352, "Male"},
    {"CalculatorWindow", "GroupBox4", FormCaption::Title, 1353, "Oedema"},
    {"CalculatorWindow", "RadioButton3", FormCaption::Text, 1354, "No"},
    {"CalculatorWindow", "RadioButton4", FormCaption::Text, 1355, "Yes"},
    {"CalculatorWindow", "Label3", FormCaption::Text, 1356, "Weight (kg)"},
    {"CalculatorWindow", "GroupBox3", FormCaption::Title, 1357, "Measuring length/height"},
    {"CalculatorWindow", "RadioButton2", FormCaption::Text, 1358, "Standing"},
    {"CalculatorWindow", "Label6", FormCaption::Text, 1359, "Results"},
    {"CalculatorWindow", "Label34", FormCaption::Text, 1360, "Percentile"},
    {"CalculatorWindow", "Label54", FormCaption::Text, 1361, "z-score"},
    {"CalculatorWindow", "gb3", FormCaption::Text, 1362, "Graph"},
    {"CalculatorWindow", "gb2", FormCaption::Text, 1362, "Graph"},
    {"CalculatorWindow", "gb1", FormCaption::Text, 1362, "Graph"},
    {"CalculatorWindow", "gb4", FormCaption::Text, 1362, "Graph"},
    {"CalculatorWindow", "TabSheet2", FormCaption::TabTitle, 1363, "Additional indicators"},
    {"CalculatorWindow", "GroupBox2_2", FormCaption::Title, 1350, "Sex"},
    {"CalculatorWindow", "girl_2", FormCaption::Text, 1351, "Female"},
    {"CalculatorWindow", "boy_2", FormCaption::Text, 1352, "Male"},
    {"CalculatorWindow", "Input1_2", FormCaption::Text, 1364, "MUAC (cm)"},
    {"CalculatorWindow", "Label6_2", FormCaption::Text, 1359, "Results"},
    {"CalculatorWindow", "Label34_2", FormCaption::Text, 1360, "Percentile"},
    {"CalculatorWindow", "Label54_2", FormCaption::Text, 1361, "z-score"},
    {"CalculatorWindow", "Name1_2", FormCaption::Text, 1365, "MUAC-for-age"},
    {"CalculatorWindow", "Graph1_2", FormCaption::Text, 1362, "Graph"},
    {"CalculatorWindow", "Graph2_2", FormCaption::Text, 1362, "Graph"},
    {"CalculatorWindow", "Graph3_2", FormCaption::Text, 1362, "Graph"},
    {"CalculatorWindow", "Graph4_2", FormCaption::Text, 1362, "Graph"},
    // growth chart window (charts/growth_chart_window.ui)
    {"GrowthChartWindow", "GroupBox1", FormCaption::Title, 1366, " Indicator "},
    {"GrowthChartWindow", "GroupBox2", FormCaption::Title, 1367, " Presentation "},
    {"GrowthChartWindow", "RadioButton5", FormCaption::Text, 1368, "z-scores"},
    {"GrowthChartWindow", "g_op", FormCaption::Text, 1369, "One"},
    {"GrowthChartWindow", "g_mp", FormCaption::Text, 1370, "Multiple"},
    {"GrowthChartWindow", "GroupBox3", FormCaption::Title, 1371, "More"},
    {"GrowthChartWindow", "RadioButtonHc", FormCaption::Text, 1372, "HC"},
    {"GrowthChartWindow", "RadioButtonMuac", FormCaption::Text, 1373, "MUAC"},
    {"GrowthChartWindow", "RadioButtonTsf", FormCaption::Text, 1374, "TSF"},
    {"GrowthChartWindow", "RadioButtonSsf", FormCaption::Text, 1375, "SSF"},
    {"GrowthChartWindow", "BitBtn1", FormCaption::Text, 1376, "&Close"},
    // hand-held user window (common/ui/handheld_user_window.ui)
    {"HandheldUserWindow", "HandheldUserWindow", FormCaption::WindowTitle, 1377, "User data entry"},
    {"HandheldUserWindow", "Headline", FormCaption::Text, 1378,
     "Please enter the  user name and password"},
    {"HandheldUserWindow", "UserLabel", FormCaption::Text, 1379, "User"},
    {"HandheldUserWindow", "PasswordLabel", FormCaption::Text, 1380, "Password"},
    // survey import mapping window (survey/import_ui/import_mapping_window.ui)
    {"ImportMappingWindow", "ImportMappingWindow", FormCaption::WindowTitle, 1455, "Import"},
    {"ImportMappingWindow", "BitBtn1", FormCaption::Text, 1438, "OK"},
    // main menu (app/main_menu.ui)
    {"MainMenu", "Indassess", FormCaption::Text, 1341, "Individual assessment"},
    {"MainMenu", "about", FormCaption::Text, 1342, "About"},
    {"MainMenu", "Betaversion", FormCaption::Text, 1343, "Beta version (Feb 17th, 2006)"},
    {"MainMenu", "Label2", FormCaption::Text, 1344,
     "QOR Mensor 2005 is a software developed for the global application of the QOR Child Growth "
     "Standards in monitoring growth and motor development in individuals and populations."},
    {"MainMenu", "Label3", FormCaption::Text, 1345, "For more information, please contact:"},
    {"MainMenu", "Label7", FormCaption::Text, 1346, "Or go to the website: "},
    {"MainMenu", "BitBtn1", FormCaption::Text, 1347, "Back to main page"},
    // milestone chart window (milestones/ui/milestone_chart_window.ui)
    {"MilestoneChartWindow", "MMform", FormCaption::WindowTitle, 1440, "Graph Motor Milestones"},
    {"MilestoneChartWindow", "BitBtn1", FormCaption::Text, 1376, "&Close"},
    // motor milestones window (milestones/ui/milestones_window.ui)
    {"MilestonesWindow", "MotorMS", FormCaption::WindowTitle, 1441, "Motor milestones"},
    {"MilestonesWindow", "Label5", FormCaption::Text, 1442, "Examination Date"},
    {"MilestonesWindow", "Label3", FormCaption::Text, 1443, "Age"},
    {"MilestonesWindow", "Label2", FormCaption::Text, 1444, "Months"},
    {"MilestonesWindow", "BitBtn1", FormCaption::Text, 1376, "&Close"},
    {"MilestonesWindow", "ca01", FormCaption::Text, 1445, "Assessed"},
    {"MilestonesWindow", "co01", FormCaption::Text, 1446, "Observed"},
    {"MilestonesWindow", "rb01", FormCaption::Text, 1447, "Reset"},
    {"MilestonesWindow", "ca02", FormCaption::Text, 1445, "Assessed"},
    {"MilestonesWindow", "co02", FormCaption::Text, 1446, "Observed"},
    {"MilestonesWindow", "rb02", FormCaption::Text, 1447, "Reset"},
    {"MilestonesWindow", "ca03", FormCaption::Text, 1445, "Assessed"},
    {"MilestonesWindow", "co03", FormCaption::Text, 1446, "Observed"},
    {"MilestonesWindow", "rb03", FormCaption::Text, 1447, "Reset"},
    {"MilestonesWindow", "ca04", FormCaption::Text, 1445, "Assessed"},
    {"MilestonesWindow", "co04", FormCaption::Text, 1446, "Observed"},
    {"MilestonesWindow", "rb04", FormCaption::Text, 1447, "Reset"},
    {"MilestonesWindow", "ca05", FormCaption::Text, 1445, "Assessed"},
    {"MilestonesWindow", "co05", FormCaption::Text, 1446, "Observed"},
    {"MilestonesWindow", "rb05", FormCaption::Text, 1447, "Reset"},
    {"MilestonesWindow", "ca06", FormCaption::Text, 1445, "Assessed"},
    {"MilestonesWindow", "co06", FormCaption::Text, 1446, "Observed"},
    {"MilestonesWindow", "rb06", FormCaption::Text, 1447, "Reset"},
    // search window (individual/ui/search_window.ui)
    {"SearchWindow", "Heading", FormCaption::Text, 1426,
     "Please enter the information for searching of children in the database"},
    {"SearchWindow", "FirstNameLabel", FormCaption::Text, 1427, "First Name"},
    {"SearchWindow", "FamilyNameLabel", FormCaption::Text, 1428, "Family Name"},
    {"SearchWindow", "SexGroup", FormCaption::Title, 1350, "Sex"},
    {"SearchWindow", "Girl", FormCaption::Text, 1429, "Girl"},
    {"SearchWindow", "Boy", FormCaption::Text, 1430, "Boy"},
    {"SearchWindow", "Either", FormCaption::Text, 1431, "Either"},
    {"SearchWindow", "IdFromLabel", FormCaption::Text, 1432, "ID from"},
    {"SearchWindow", "IdToLabel", FormCaption::Text, 1433, "To"},
    {"SearchWindow", "RestrictBirth", FormCaption::Text, 1434, "Restrict on birthdate"},
    {"SearchWindow", "FromLabel", FormCaption::Text, 1435, "From"},
    {"SearchWindow", "ToLabel", FormCaption::Text, 1436, "to"},
    {"SearchWindow", "DateNote", FormCaption::Text, 1437, "Check box above to set date ranges"},
    {"SearchWindow", "OK", FormCaption::Text, 1438, "OK"},
    {"SearchWindow", "Cancel", FormCaption::Text, 1439, "Cancel"},
    // survey filter window (survey/companions/survey_filter_window.ui)
    {"SurveyFilterWindow", "BitBtn1", FormCaption::Text, 1438, "OK"},
    // survey options window (survey/companions/survey_options_window.ui)
    {"SurveyOptionsWindow", "ReferenceGroup", FormCaption::Title, 1448,
     " Select anthropometric standards/reference "},
    {"SurveyOptionsWindow", "QorStandards", FormCaption::Text, 1386, "QOR standards"},
    {"SurveyOptionsWindow", "NchsReference", FormCaption::Text, 1387, "NCHS reference"},
    {"SurveyOptionsWindow", "ExclusionGroup", FormCaption::Title, 1449, " Exclude "},
    {"SurveyOptionsWindow", "ExcludeFixed", FormCaption::Text, 1450,
     "flags outside fixed limits (as now)"},
    {"SurveyOptionsWindow", "ExcludeSmart", FormCaption::Text, 1451, "SMART flags"},
    {"SurveyOptionsWindow", "IntervalsGroup", FormCaption::Title, 1452, " Confidence intervals "},
    {"SurveyOptionsWindow", "IntervalsCluster", FormCaption::Text, 1453, "cluster sample"},
    {"SurveyOptionsWindow", "IntervalsSimpleRandom", FormCaption::Text, 1454,
     "simple random sample"},
    {"SurveyOptionsWindow", "BitBtn1", FormCaption::Text, 1376, "&Close"},
    // survey window (survey/ui/survey_window.ui)
    {"SurveyWindow", "ZScoreHeading", FormCaption::Text, 1361, "z-score"},
    {"SurveyWindow", "BirthGroup", FormCaption::Title, 1456, "Date of birth"},
    {"SurveyWindow", "RowBox", FormCaption::Title, 1457, "Row/data"},
    {"SurveyWindow", "Button3", FormCaption::Text, 1458, "ID"},
    {"SurveyWindow", "RadioButtonHc", FormCaption::Text, 1459, "Head circumference"},
    {"SurveyWindow", "RadioButtonMuac", FormCaption::Text, 1373, "MUAC"},
    {"SurveyWindow", "RadioButtonTsf", FormCaption::Text, 1460, "Triceps skinfold"},
    {"SurveyWindow", "RadioButtonSsf", FormCaption::Text, 1461, "Subscapular skinfold"},
    {"SurveyWindow", "ReportsBox", FormCaption::Title, 1462, " Reports "},
    {"SurveyWindow", "BitBtn2", FormCaption::Text, 1463, "Motor Milestones"},
    {"SurveyWindow", "PlausibilityCheck", FormCaption::Text, 1464, "Plausibility check"},
    {"SurveyWindow", "FlagOnly", FormCaption::Text, 1465, "Only with flag = 0"},
};

// Gives the objects of `form` below `root` (the widget setupUi filled)
// their captions from the language table. An object the form no longer
// has is passed over.
void ApplyFormCaptions(QWidget* root, std::string_view form);
