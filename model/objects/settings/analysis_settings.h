#pragma once

#include <string>
#include <vector>

// Resizes the list to n names; each new entry i (0-based) is "Stage i+1" and
// the names already there stay.
void ResizeStageNames(std::vector<std::string>& names, int n);

// The analysis settings of a model: stages and their names, the project
// summary, the solver and the strength-reduction search.
class CAnalysisSettings {
public:
    enum : int { kMinStages = 1, kMaxStages = 300 };
    enum : int { kPlaneStrain = 0, kAxisymmetric = 1 };
    enum : int { kSolverGauss = 0, kSolverConjugateGradient = 1, kSolverJacobiConjugateGradient = 2 };
    enum : int { kSRFAbsoluteEnergy = 0, kSRFSquareRootEnergy = 1 };

    CAnalysisSettings();

    bool operator==(const CAnalysisSettings&) const = default;

    int GetStageCount() const { return stage_count_; }
    // Clamped to 1..300; the stage names follow (ResizeStageNames).
    void SetNumStages(int count);
    const std::vector<std::string>& GetStageNames() const { return stage_names_; }
    // The names as given; SetNumStages sizes them again.
    void SetStageNames(std::vector<std::string> names) { stage_names_ = std::move(names); }
    // The stored name, or "Stage index+1" for an index without one.
    std::string GetStageName(int stage) const;

    // The 1-based stages after which the displacements are reset.
    const std::vector<int>& GetDisplacementResetStages() const { return reset_stages_; }
    void SetDisplacementResetStages(std::vector<int> stages) { reset_stages_ = std::move(stages); }

    const std::string& GetAnalysisText() const { return analysis_text_; }
    void SetAnalysisText(const std::string& text) { analysis_text_ = text; }
    const std::string& GetAuthor() const { return author_; }
    void SetAuthor(const std::string& text) { author_ = text; }
    const std::string& GetComments() const { return comments_; }
    void SetComments(const std::string& text) { comments_ = text; }
    const std::string& GetCompany() const { return company_; }
    void SetCompany(const std::string& text) { company_ = text; }
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& text) { title_ = text; }

    bool IsStrengthReduction() const { return strength_reduction_; }
    void SetStrengthReduction(bool on) { strength_reduction_ = on; }
    bool IsAutoSRF() const { return auto_srf_; }
    void SetAutoSRF(bool on) { auto_srf_ = on; }
    double GetFinalSRF() const { return final_srf_; }
    void SetFinalSRF(double value) { final_srf_ = value; }
    double GetInitialSRF() const { return initial_srf_; }
    void SetInitialSRF(double value) { initial_srf_ = value; }
    double GetSRFStep() const { return srf_step_; }
    void SetSRFStep(double value) { srf_step_ = value; }
    int GetMaxIterationsSRF() const { return srf_iterations_; }
    void SetMaxIterationsSRF(int value) { srf_iterations_ = value; }
    double GetToleranceSRF() const { return srf_tolerance_; }
    void SetToleranceSRF(double value) { srf_tolerance_ = value; }
    // The resolution of the factor of safety.
    double GetDeltaFS() const { return delta_fs_; }
    void SetDeltaFS(double value) { delta_fs_ = value; }
    int GetUserDefinedSRF() const { return user_defined_srf_; }
    void SetUserDefinedSRF(int value) { user_defined_srf_ = value; }
    int GetAccelerateSRF() const { return accelerate_srf_; }
    void SetAccelerateSRF(int value) { accelerate_srf_ = value; }
    int GetConvergenceTypeSRF() const { return srf_convergence_type_; }
    void SetConvergenceTypeSRF(int type) { srf_convergence_type_ = type; }

    // The strength-reduction search area: its switch and its corners, stored
    // as given.
    bool HasSearchArea() const { return search_area_on_; }
    void SetHasSearchArea(bool on) { search_area_on_ = on; }
    void SetSearchArea(double x1, double y1, double x2, double y2);
    // The corners ordered; true only with both the strength reduction and
    // the search area switched on (the corners are given either way).
    bool GetSearchArea(double& xmin, double& ymin, double& xmax, double& ymax) const;
    // Wider and taller than the geometry tolerance of its corners.
    bool IsSearchAreaNonDegenerate() const;
    // Strength reduction and the search area on, and the area not degenerate.
    bool HasValidSearchArea() const;

    int GetAnalysisType() const { return analysis_type_; }
    void SetAnalysisType(int type) { analysis_type_ = type; }
    int GetMaxIterations() const { return iterations_; }
    void SetMaxIterations(int value) { iterations_ = value; }
    double GetTolerance() const { return tolerance_; }
    void SetTolerance(double value) { tolerance_ = value; }
    int GetSolverType() const { return solver_type_; }
    void SetSolverType(int type) { solver_type_ = type; }
    bool GetPrecision() const { return precision_; }
    void SetPrecision(bool on) { precision_ = on; }
    bool GetBrittleFailure() const { return brittle_failure_; }
    void SetBrittleFailure(bool on) { brittle_failure_ = on; }
    int GetConvergenceCriterion() const { return convergence_criterion_; }
    void SetConvergenceCriterion(int value) { convergence_criterion_ = value; }
    // 0: automatic.
    int GetLoadSteps() const { return load_steps_; }
    void SetLoadSteps(int steps) { load_steps_ = steps; }

private:
    std::vector<int> reset_stages_;
    std::vector<std::string> stage_names_;
    std::string analysis_text_;
    std::string author_;
    std::string comments_;
    std::string company_;
    bool strength_reduction_ = false;
    bool auto_srf_ = true;
    double final_srf_ = 2.0;
    double initial_srf_ = 1.0;
    double srf_step_ = 0.2;
    int srf_iterations_ = 500;
    double srf_tolerance_ = 0.001;
    double delta_fs_ = 0.01;
    double search_x1_ = 0.0;
    double search_x2_ = 0.0;
    double search_y1_ = 0.0;
    double search_y2_ = 0.0;
    bool search_area_on_ = false;
    int user_defined_srf_ = 0;
    int accelerate_srf_ = 1;
    int srf_convergence_type_ = kSRFSquareRootEnergy;
    int stage_count_ = 1;
    int analysis_type_ = kPlaneStrain;
    int iterations_ = 500;
    double tolerance_ = 0.001;
    int solver_type_ = kSolverGauss;
    std::string title_;
    bool precision_ = false;
    bool brittle_failure_ = true;
    int convergence_criterion_ = 0;
    int load_steps_ = 0;
};
