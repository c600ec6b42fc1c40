/* The style sheet of the client's windows. The frame, title bar and caption colours come from the theme's
   current skin; this sheet only shapes what lies on top of them. */

QWidget#titleWidget QLabel {
    font-size: 12px;
    font-weight: bold;
    background: transparent;
}

QWidget#titleWidget QPushButton {
    border: none;
    background: transparent;
    font-size: 15px;
    padding: 0;
}

QWidget#titleWidget QPushButton:hover {
    background: rgba(255, 255, 255, 40);
}

QWidget#titleWidget QPushButton:pressed {
    background: rgba(0, 0, 0, 40);
}

QToolTip {
    border: 1px solid #c9d3d3;
    background: #ffffff;
    color: #333333;
    padding: 2px;
}

QScrollBar:vertical {
    width: 8px;
    background: transparent;
}

QScrollBar::handle:vertical {
    min-height: 20px;
    border-radius: 4px;
    background: #c9d3d3;
}

QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical {
    height: 0;
}
