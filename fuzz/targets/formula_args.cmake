qv_add_fuzz(formula_args LIBS qv_model)
