/*
 * An empty paint handler leaves the view transparent over what lies behind.
 */
#include "LMRBackgroundView.h"

LMRBackgroundView::LMRBackgroundView(QWidget* parent) : QWidget(parent) {}

void LMRBackgroundView::paintEvent(QPaintEvent*) {}
