#pragma once
// The program's window as it runs: the main window holding the router, which shows the sign-in
// page or the dashboard over the container's services. main() and the end-to-end test harness
// both build it here, so the tests run the program's own wiring.
namespace dersova {

class AppContainer;
class MainWindow;
class Router;

struct AppWindow {
    MainWindow *window = nullptr;  // owned by the caller
    Router *router = nullptr;      // the window's content
};

// A new window with its window options applied, not shown yet. Creating the router's notifier
// creates the sign-in controller, which starts restoring the session. The container must outlive
// the window.
AppWindow makeAppWindow(AppContainer &container);

} // namespace dersova
