// Stand-ins for the plot window's dialogs and commands that are built apart. Each records
// its call and says on the standard error that it is a stand-in, so the command that reaches
// it does nothing more. tests/data/nelvin_stand_ins.txt lists them with the file that replaces each;
// the file that replaces one removes it here and from that list.
#include <iostream>

#include "density_maps/nelvin_window.h"

namespace nelvin {

namespace {

void called(const std::string& name) {
  stand_in_calls().push_back(name);
  std::cerr << "nelvin: " << name << " is a stand-in\n";
}

}  // namespace

std::vector<std::string> stand_ins() {
  return {"Toggle_Fourier_Pointer",  "Fourier_Plot_Mouse",    "Enter_Isosurface_Mode", "Draw_Fourier_Isosurface",
          "Print_Fourier_Picture",   "Export_Fourier_Picture", "Export_Fourier_Ascii"};
}

std::vector<std::string>& stand_in_calls() {
  static std::vector<std::string> calls;
  return calls;
}

void Toggle_Fourier_Pointer() { called("Toggle_Fourier_Pointer"); }
void Fourier_Plot_Mouse(const kit::Message&) { called("Fourier_Plot_Mouse"); }
void Enter_Isosurface_Mode() { called("Enter_Isosurface_Mode"); }
void Draw_Fourier_Isosurface() { called("Draw_Fourier_Isosurface"); }
void Print_Fourier_Picture() { called("Print_Fourier_Picture"); }
void Export_Fourier_Picture(bool) { called("Export_Fourier_Picture"); }
void Export_Fourier_Ascii() { called("Export_Fourier_Ascii"); }

}  // namespace nelvin
