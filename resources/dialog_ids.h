// The numbers of the dialog templates and of the controls in them, named
// once: the templates, the dialog procedures and the tests address a control
// by its name here. A row of like controls is named by its first id; the
// others follow it one by one.
#pragma once

enum DialogId : int {
    AboutDialogId = 2000, LiveDialogId = 2500, GeneralOptionsId = 3000, SetupDialogId = 3500,
    ReadoutDialogId = 4000, MinMaxDialogId = 4500, DetailsDialogId = 5000, GraphDialogId = 5500,
    GraphOptionsId = 6000, MenuOptionsId = 6500, ColorPickerId = 7000
};

// Any dialog: the Done button "OK" (also in the task bar strip) and "Abbruch".
enum CommonControl : int { IdOk = 1, IdCancel = 2 };

// Live view
enum LiveControl : int {
    LiveButton = 2501,      // "Start" / "Stop"
    LiveStatus = 2502,
    LiveFirstLabel = 2503,  // the labels of analog 1..3
    LiveFirstValue = 2510   // the eight values
};

// General options
enum OptionsControl : int {
    OptionsComPort = 3001, OptionsTimeOut = 3002, OptionsTryOuts = 3003, OptionsConfirm = 3004,
    OptionsGermanCsv = 3005,
    OptionsFirstAnalogName = 3006,  // the names of analog 1..3
    OptionsSave = 3009
};

// Logger setup
enum SetupControl : int {
    SetupStatus = 3501, SetupStorageRate = 3502, SetupBlades = 3503, SetupBladeArrows = 3504,
    SetupSensor = 3505, SetupA1Mode = 3506, SetupRxStartOn = 3507, SetupRxPulse = 3508,
    SetupAutoCurrentOn = 3509, SetupAutoCurrent = 3510, SetupAutoTimeOn = 3511, SetupAutoTime = 3512,
    SetupClear = 3513, SetupWrite = 3514
};

// Readout: the status line, the running figures and the panel of one tab per
// recording (4006 .. 4015) with the recording's figures.
enum ReadoutControl : int {
    ReadoutStatusId = 4001, ReadoutSamplesId = 4002, ReadoutRecordingsId = 4003, ReadoutTimeId = 4004,
    ReadoutProgressId = 4005, ReadoutPanelTabs = 4006, ReadoutPanelFirstLabel = 4007,
    ReadoutPanelFigures = 4013,  // sample count, duration, capacity
    ReadoutPanelLast = 4015, ReadoutReadButton = 4016
};

// Minimum / Maximum
enum MinMaxControl : int {
    MinMaxTabs = 4501,
    MinMaxFigures = 4502,       // sample count, duration, capacity
    MinMaxFirstLabel = 4505,    // the labels of analog 1..3
    MinMaxFirstMinimum = 4508,  // eight minima
    MinMaxFirstMaximum = 4516   // eight maxima
};

// Details table
enum DetailsControl : int {
    DetailsTabs = 5001, DetailsRowBar = 5002, DetailsChannelBar = 5003,
    DetailsFirstName = 5004,   // name and unit of the two value columns
    DetailsFirstTime = 5010,   // nine times
    DetailsFirstValue = 5030   // nine rows of two values
};

// Graph
enum GraphControl : int {
    GraphOptionsButton = 5501, GraphPositionBar = 5502, GraphScrollBar = 5503, GraphColumnTrack = 5504,
    GraphZoomTrack = 5505, GraphColumnLabel = 5506, GraphZoomLabel = 5507
};

// Display options, from the graph (with the recording tabs) and from the menu
enum DisplayControl : int {
    DisplayFigures = 6001,       // sample count, duration
    DisplayAnalogLabels = 6003,  // the labels of analog 1..3
    DisplayTabs = 6006,
    DisplayCurveBox = 6010,      // eight "Zeige" boxes
    DisplayCell = 6020,          // eight colour cells
    DisplayValueBox = 6030,      // eight "Wert" boxes
    DisplayTimeBox = 6040, DisplaySave = 6501
};

// Colour picker
enum PickerControl : int { PickerFirstSwatch = 7001 };  // fourteen swatches in palette order
